# The device sources, built into Basewerk and BasewerkU with the core (included by
# ../core/CMakeLists.txt); the SMTP client's sources are also Postrill
# (CMakeLists.txt here). Each source named ${DEVICES_DIR}/File.cpp.
set(DEVICES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Printer descriptions and their list, read from the set-up XML files.
set(BASEWERK_PRINTER_DESC
  ${DEVICES_DIR}/PrinterDesc.cpp
  ${DEVICES_DIR}/PrinterDescList.cpp)

# The SMTP client: socket, connection, addresses, attachments, the abstract mail.
set(SMTP_CLIENT_SOURCES
  ${DEVICES_DIR}/SMTPSocket.cpp
  ${DEVICES_DIR}/SMTPConnection.cpp
  ${DEVICES_DIR}/SMTPAddress.cpp
  ${DEVICES_DIR}/SMTPAttachment.cpp
  ${DEVICES_DIR}/SMTPMessage.cpp)

# The client and the mail in the devices' own form.
set(BASEWERK_DEVICE_MAIL
  ${SMTP_CLIENT_SOURCES}
  ${DEVICES_DIR}/CustomMessage.cpp)

# The PC's network side (host name, resolution, address checks, interfaces) and
# the printer-language probe of a network printer, with its socket, job-language
# client and hardware identifier.
set(BASEWERK_LAN_PROBE
  ${DEVICES_DIR}/LANHelper.cpp
  ${DEVICES_DIR}/LanHardwareId.cpp
  ${DEVICES_DIR}/LanguageSocket.cpp
  ${DEVICES_DIR}/PjlReply.cpp
  ${DEVICES_DIR}/PjlClient.cpp
  ${DEVICES_DIR}/LanguageThread.cpp)

# The printer installation steps of each system family, and their error record.
set(BASEWERK_PRINTER_SETUP
  ${DEVICES_DIR}/Setup.cpp
  ${DEVICES_DIR}/SetupNT.cpp
  ${DEVICES_DIR}/Setup9x.cpp)

# The LAN printer set-up: the probe's choice installed through the steps, the
# printer's removal, and the set-up log.
set(BASEWERK_LAN_SETUP
  ${DEVICES_DIR}/LogPrinter.cpp
  ${DEVICES_DIR}/LanPrinterInstaller.cpp)

# The devices configuration: device records with their scan parts, the list
# ("Devices.xml") and the print server's status switch ("PrinterSatus.xml").
set(BASEWERK_DEVICE_RECORDS
  ${DEVICES_DIR}/ScanToConf.cpp
  ${DEVICES_DIR}/ScanCapabilities.cpp
  ${DEVICES_DIR}/DeviceInfo.cpp
  ${DEVICES_DIR}/DevicesConf.cpp
  ${DEVICES_DIR}/PrinterSatus.cpp)

# The devices configuration shared by the programs of one product, with the
# scanner data source's settings that choosing a device writes.
set(BASEWERK_SHARED_DEVICES
  ${DEVICES_DIR}/TraceLine.cpp
  ${DEVICES_DIR}/Settings.cpp
  ${DEVICES_DIR}/TSDevicesConf.cpp)

# Serial ports: the exception, the port over the system's communications calls,
# the whole-text port with its transfer buffer, and the modem list.
set(BASEWERK_SERIAL_PORTS
  ${DEVICES_DIR}/SerialException.cpp
  ${DEVICES_DIR}/SerialPort.cpp
  ${DEVICES_DIR}/PortBufferEx.cpp
  ${DEVICES_DIR}/PortEx.cpp
  ${DEVICES_DIR}/ModemInfo.cpp)
