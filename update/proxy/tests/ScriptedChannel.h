// A channel that stands where the device would be: it records the bytes of every
// message written to it and answers reads from a script of answers on the wire.
#pragma once

#include <afx.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "Channel.h"
#include "WireBytes.h"

class CScriptedChannel : public CChannel {
public:
    // One read: the bytes of an answer, or a failed read (which may also close
    // the channel, as a device that drops off the bus does).
    struct Answer {
        Bytes bytes;
        bool fails = false;
        bool closes = false;
    };
    static Answer Reply(Bytes bytes) { return {std::move(bytes), false, false}; }
    static Answer Failure() { return {{}, true, false}; }
    static Answer Lost() { return {{}, true, true}; }

    explicit CScriptedChannel(std::vector<Answer> script = {}, bool open = true);

    bool Write(CDeviceMessage* message) override;
    bool PrepareRead() override;
    bool Read(CDeviceMessage* answer) override;
    DeviceError Open() override;
    bool Close() override;
    bool IsOpen() override;
    bool OnDeviceChange() override;

    // What the controls sent, each message's bytes on the wire.
    std::vector<Bytes> Written();
    int Reads();
    void FailWrites() { m_failWrites = true; }
    // What Open answers while the device is absent (it opens while present).
    void SetPresent(bool present, DeviceError absent = DE_NO_DEVICE);
    // Answers appended to the script.
    void Add(Answer answer);
    int DeviceChanges();

private:
    std::mutex m_lock;
    std::deque<Answer> m_script;
    std::vector<Bytes> m_written;
    int m_reads = 0;
    bool m_open;
    bool m_failWrites = false;
    bool m_present = true;
    DeviceError m_absent = DE_NO_DEVICE;
    int m_deviceChanges = 0;
};
