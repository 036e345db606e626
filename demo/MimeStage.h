// The MIME parser's stage: a fax report that a device mailed (the fixture
// FaxReport.eml, which the build copies beside the demo) read by the device-mail
// parser, showing its parameters, its message type and the attachment file it
// wrote to the temporary folder.
#pragma once

namespace demo {

// False when the mail could not be read or parsed, or its attachment not written.
bool RunMimeStage();

}  // namespace demo
