# The device record sources, built into Basewerk and BasewerkU with the core
# (included by ../core/CMakeLists.txt). Each source named ${DEVICES_DIR}/File.cpp.
set(DEVICES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Printer descriptions and their list, read from the set-up XML files.
set(BASEWERK_PRINTER_DESC
  ${DEVICES_DIR}/PrinterDesc.cpp
  ${DEVICES_DIR}/PrinterDescList.cpp)

# The printer installation steps of each system family, and their error record.
set(BASEWERK_PRINTER_SETUP
  ${DEVICES_DIR}/Setup.cpp
  ${DEVICES_DIR}/SetupNT.cpp
  ${DEVICES_DIR}/Setup9x.cpp)
