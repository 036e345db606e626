# The spooler's side of the printer driver's user-interface interface
# (winddiui.h): the calls that load a driver's UI library and ask it.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/DriverUi.cpp)
