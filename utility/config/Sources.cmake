# The configuration and localisation sources, built into Basewerk and BasewerkU
# with the core (included by ../core/CMakeLists.txt). One list per area, each
# source named ${CONFIG_DIR}/File.cpp.
set(CONFIG_DIR ${CMAKE_CURRENT_LIST_DIR})

# String tables and the set-up language list.
set(BASEWERK_STRINGS
  ${CONFIG_DIR}/StringItem.cpp
  ${CONFIG_DIR}/StringTable.cpp
  ${CONFIG_DIR}/Language.cpp
  ${CONFIG_DIR}/LangageList.cpp
  ${CONFIG_DIR}/UtilitySetupLanguage.cpp)

# Colour, resource, font, menu, window and compatibility tables; the image cache.
set(BASEWERK_RESOURCE_TABLES)

# Localised descriptions of applications, dialogs, controls, texts and images.
set(BASEWERK_LOCALIZE)

# "Applications.xml": every application's configuration and resource search.
set(BASEWERK_APP_CONFIG)
