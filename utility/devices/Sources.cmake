# The device record sources, built into Basewerk and BasewerkU with the core
# (included by ../core/CMakeLists.txt). Each source named ${DEVICES_DIR}/File.cpp.
set(DEVICES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Printer descriptions and their list, read from the set-up XML files.
set(BASEWERK_PRINTER_DESC
  ${DEVICES_DIR}/PrinterDesc.cpp
  ${DEVICES_DIR}/PrinterDescList.cpp)

# The devices configuration: device records with their scan parts, the list
# ("Devices.xml") and the print server's status switch ("PrinterSatus.xml").
set(BASEWERK_DEVICE_RECORDS
  ${DEVICES_DIR}/ScanToConf.cpp
  ${DEVICES_DIR}/ScanCapabilities.cpp
  ${DEVICES_DIR}/DeviceInfo.cpp
  ${DEVICES_DIR}/DevicesConf.cpp
  ${DEVICES_DIR}/PrinterSatus.cpp)

# Serial ports: the exception, the port over the system's communications calls,
# the whole-text port with its transfer buffer, and the modem list.
set(BASEWERK_SERIAL_PORTS
  ${DEVICES_DIR}/SerialException.cpp
  ${DEVICES_DIR}/SerialPort.cpp
  ${DEVICES_DIR}/PortBufferEx.cpp
  ${DEVICES_DIR}/PortEx.cpp
  ${DEVICES_DIR}/ModemInfo.cpp)
