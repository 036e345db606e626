/*
 * Plays the device's side of a conversation: written messages are encoded and kept, and reads take
 * scripted answers from the front of a queue. Script, records and counters share one mutex, so a
 * test can look at them while a proxy thread uses the channel. Writes and reads succeed only while
 * the channel is open.
 */
#include "ScriptedChannel.h"

#include <memory>

CScriptedChannel::CScriptedChannel(std::vector<Answer> script, bool open)
    : m_script(script.begin(), script.end()), m_open(open) {}

bool CScriptedChannel::Write(CDeviceMessage* message) {
    // Takes ownership first, so the message is freed on a refused write too.
    std::unique_ptr<CDeviceMessage> owned(message);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_open || m_failWrites) return false;
    m_written.push_back(Encode(*owned));
    return true;
}

bool CScriptedChannel::PrepareRead() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_open;
}

bool CScriptedChannel::Read(CDeviceMessage* answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Counted before the checks, so failed reads count as well.
    ++m_reads;
    if (!m_open || m_script.empty()) return false;
    Answer next = m_script.front();
    m_script.pop_front();
    // Closing applies even when the answer itself fails, as with Lost().
    if (next.closes) m_open = false;
    return !next.fails && Decode(next.bytes, *answer);
}

DeviceError CScriptedChannel::Open() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_present) return m_absent;
    m_open = true;
    return DE_OK;
}

bool CScriptedChannel::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = false;
    return true;
}

bool CScriptedChannel::IsOpen() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_open;
}

// As the driver channels do: follows the device's presence.
bool CScriptedChannel::OnDeviceChange() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_deviceChanges;
    // Only a mismatch counts as a change: closed but present opens and returns true.
    if (m_open == m_present) return false;
    m_open = m_present;
    return true;
}

// Does not open or close the channel itself; OnDeviceChange or Open acts on it later.
void CScriptedChannel::SetPresent(bool present, DeviceError absent) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_present = present;
    m_absent = absent;
}

void CScriptedChannel::Add(Answer answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_script.push_back(std::move(answer));
}

int CScriptedChannel::DeviceChanges() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_deviceChanges;
}

std::vector<Bytes> CScriptedChannel::Written() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
}

int CScriptedChannel::Reads() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reads;
}
