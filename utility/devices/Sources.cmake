# The device record sources, built into Basewerk and BasewerkU with the core
# (included by ../core/CMakeLists.txt). Each source named ${DEVICES_DIR}/File.cpp.
set(DEVICES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Printer descriptions and their list, read from the set-up XML files.
set(BASEWERK_PRINTER_DESC
  ${DEVICES_DIR}/PrinterDesc.cpp
  ${DEVICES_DIR}/PrinterDescList.cpp)
