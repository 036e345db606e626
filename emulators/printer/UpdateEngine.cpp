/*
 * Decides how the emulated firmware and its boot loader respond, without doing any input or
 * output. Calls take bytes or requests and return steps for the caller to carry out in order;
 * there is no locking here, so the caller must let in one call at a time. In normal mode serial
 * commands and vendor requests are answered until a get-ready switches to update mode, where the
 * messages of the update device count instead. A reboot or power cycle leads back and installs the
 * version of an accepted image. The mode changes as soon as the steps are returned, before they
 * are carried out.
 */
#include "UpdateEngine.h"

#include <utility>

namespace emu {

// reader_ takes its limit from settings_, which therefore has to be initialized first.
UpdateEngine::UpdateEngine(UpdateSettings settings)
    : settings_(std::move(settings)), reader_(settings_.imageLimit) {}

Identification UpdateEngine::CurrentIdentification() const {
    Identification id;
    id.opCode = mode_ == UpdateMode::Update ? kOpCodeBootLoader : 0;
    id.flashSize = settings_.flashSize;
    id.sdramSize = settings_.sdramSize;
    id.deviceType = settings_.deviceType;
    id.bootVersion = settings_.bootVersion;
    id.firmwareVersion = settings_.firmwareVersion;
    id.texts[0] = VersionText(settings_.deviceType);
    id.texts[1] = VersionText(settings_.bootVersion);
    id.texts[2] = settings_.bootCheck;
    id.texts[4] = VersionText(settings_.firmwareVersion);
    id.texts[5] = settings_.firmwareCheck;
    return id;
}

// Keeps a copy before the message is moved away, for SetStaleAnswers to repeat. Serial answers do
// not pass through here and so are not repeated on the update device.
void UpdateEngine::Reply(UpdateSteps* steps, Bytes message) {
    lastAnswer_ = message;
    steps->push_back({UpdateStep::Kind::Send, std::move(message), 0});
}

UpdateSteps UpdateEngine::OnSerialBytes(const uint8_t* data, size_t size) {
    UpdateSteps steps;
    if (mode_ != UpdateMode::Normal) return steps;
    serialInput_.append(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    // Input is cut into commands of fixed size, with `at` counting the bytes used; separators are
    // not looked for.
    for (; serialInput_.size() - at >= kCommandSize; at += kCommandSize) {
        std::string command = serialInput_.substr(at, kCommandSize);
        counters_.serialCommands++;
        // A silent device still uses up and counts the command.
        if (silent_) continue;
        if (command == kCommandWhoAreYou) {
            Bytes message =
                BuildMessage(kMsgWhoAreYou, kCodeAck, BuildIdentification(CurrentIdentification()));
            steps.push_back({UpdateStep::Kind::Send, PrefixedAnswer(message), 0});
        } else if (command == kCommandGetReady) {
            // The answer goes before the mode step, because that step unplugs the serial device. A
            // busy device answers too, but stays in normal mode.
            steps.push_back(
                {UpdateStep::Kind::Send, PrefixedAnswer(busy_ ? kAnswerBusy : kAnswerOk), 0});
            if (!busy_) {
                // The rest of the line is of no use to the boot loader.
                mode_ = UpdateMode::Update;
                serialInput_.clear();
                steps.push_back({UpdateStep::Kind::EnterUpdateMode, {}, 0});
                return steps;
            }
        }
        // Any other command is not answered, as the firmware does.
    }
    // An incomplete command stays and is completed by the next read.
    serialInput_.erase(0, at);
    return steps;
}

std::optional<Bytes> UpdateEngine::OnIdentifyRequest() {
    if (mode_ != UpdateMode::Normal || silent_) return std::nullopt;
    return BuildMessage(kMsgWhoAreYou, kCodeAck, BuildIdentification(CurrentIdentification()));
}

// The same switch as the serial get-ready, except that a busy device refuses by stalling. `after`
// is touched only on success.
bool UpdateEngine::OnGetReadyRequest(UpdateSteps* after) {
    if (mode_ != UpdateMode::Normal || silent_ || busy_) return false;
    mode_ = UpdateMode::Update;
    serialInput_.clear();
    after->push_back({UpdateStep::Kind::EnterUpdateMode, {}, 0});
    return true;
}

// connected_ must be set before SetStaleAnswers, which otherwise would only store the count. The
// reset drops a message that an earlier host left half sent.
UpdateSteps UpdateEngine::OnUpdateConnected() {
    connected_ = true;
    reader_.Reset();
    return SetStaleAnswers(stale_);
}

void UpdateEngine::OnUpdateDisconnected() {
    connected_ = false;
    reader_.Reset();
}

UpdateSteps UpdateEngine::SetStaleAnswers(uint32_t count) {
    UpdateSteps steps;
    stale_ = count;
    if (!connected_ || mode_ != UpdateMode::Update || unplugged_) return steps;
    // Before the first answer there is nothing to repeat, so an interim answer for phase 0 is made
    // up.
    Bytes old = lastAnswer_.empty() ? BuildMessage(kMsgUpdateFirmware, kCodeIak,
                                                   PhasePayload(0, settings_.phaseCount))
                                    : lastAnswer_;
    // Counts down to 0, so the next host does not get the same copies again.
    for (; stale_ > 0; --stale_) steps.push_back({UpdateStep::Kind::Send, old, 0});
    return steps;
}

UpdateSteps UpdateEngine::OnUpdateBytes(const uint8_t* data, size_t size) {
    UpdateSteps steps;
    if (mode_ != UpdateMode::Update || unplugged_) return steps;
    std::vector<UpdateRequest> requests;
    reader_.Feed(data, size, &requests);
    bool cut = false;
    for (const UpdateRequest& request : requests) {
        bool upload = request.type == kMsgUpdateFirmware && request.code == kCodeRequest;
        // A complete upload that reaches the limit is cut off before it is answered, and requests
        // after it in the same batch are dropped.
        if (unplugAfter_ > 0 && upload && request.payloadCount >= unplugAfter_) {
            cut = true;
            break;
        }
        UpdateSteps answer = Answer(request);
        steps.insert(steps.end(), answer.begin(), answer.end());
        // A reboot among the requests ends update mode, so the rest of the batch goes unanswered.
        if (mode_ != UpdateMode::Update) return steps;
    }
    // Catches an upload still arriving: with a limit of 1000, 600 image bytes so far change
    // nothing and 1200 unplug the device.
    cut = cut || (unplugAfter_ > 0 && reader_.ImageBytesSoFar() >= unplugAfter_);
    if (cut) {
        // Stays set until PowerCycle, while the limit is cleared and so works once.
        unplugged_ = true;
        unplugAfter_ = 0;
        steps.push_back({UpdateStep::Kind::Unplug, {}, 0});
    }
    return steps;
}

UpdateSteps UpdateEngine::Answer(const UpdateRequest& request) {
    UpdateSteps steps;
    counters_.updateRequests++;
    if (silent_ || request.code != kCodeRequest) return steps;
    switch (request.type) {
        case kMsgWhoAreYou:
            Reply(&steps, BuildMessage(kMsgWhoAreYou, kCodeAck,
                                       BuildIdentification(CurrentIdentification())));
            break;
        case kMsgGetReady:
            Reply(&steps, BuildMessage(kMsgGetReady, kCodeAck, EmptyPayload()));
            break;
        case kMsgUpdateFirmware:
            // A refused image leaves the pending version and the last image as they were.
            if (request.imageTooLong) {
                counters_.imagesRefused++;
                Reply(&steps, BuildMessage(kMsgUpdateFirmware, kCodeRefused, EmptyPayload()));
                break;
            }
            // Phase 0 is reported as well: a phaseCount of 3 gives four interim answers. With 500
            // ms per phase and the pause after the loop, the final answer follows 2500 ms of
            // pauses.
            for (uint16_t phase = 0; phase <= settings_.phaseCount; ++phase) {
                if (settings_.phaseTimeMs > 0)
                    steps.push_back({UpdateStep::Kind::Pause, {}, settings_.phaseTimeMs});
                Reply(&steps, BuildMessage(kMsgUpdateFirmware, kCodeIak,
                                           PhasePayload(phase, settings_.phaseCount)));
            }
            if (settings_.phaseTimeMs > 0)
                steps.push_back({UpdateStep::Kind::Pause, {}, settings_.phaseTimeMs});
            counters_.imagesAccepted++;
            lastImage_ = request.image;
            // Only the low byte counts up, and it wraps without a carry: 0x01020304 becomes
            // 0x01020305, but 0x010203FF becomes 0x01020300. PowerCycle puts the version into
            // effect.
            pendingVersion_ = settings_.nextFirmwareVersion != 0
                                  ? settings_.nextFirmwareVersion
                                  : (settings_.firmwareVersion & ~0xFFu) |
                                        ((settings_.firmwareVersion + 1) & 0xFF);
            Reply(&steps, BuildMessage(kMsgUpdateFirmware, kCodeAck, EmptyPayload()));
            break;
        case kMsgReboot:
            // The PC does not wait for an answer: the device just goes.
            counters_.reboots++;
            return PowerCycle();
        default:
            break;  // unknown messages are not answered
    }
    return steps;
}

UpdateSteps UpdateEngine::PowerCycle() {
    UpdateSteps steps;
    if (pendingVersion_) settings_.firmwareVersion = *pendingVersion_;
    pendingVersion_.reset();
    lastAnswer_.clear();
    stale_ = 0;
    unplugged_ = false;
    reader_.Reset();
    // Has to look at the mode before the next line overwrites it; in normal mode no restart step
    // is needed.
    if (mode_ == UpdateMode::Update) steps.push_back({UpdateStep::Kind::Reboot, {}, 0});
    mode_ = UpdateMode::Normal;
    return steps;
}

}  // namespace emu
