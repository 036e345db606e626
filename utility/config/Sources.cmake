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
set(BASEWERK_RESOURCE_TABLES
  ${CONFIG_DIR}/KeyedTable.cpp
  ${CONFIG_DIR}/ColorTable.cpp
  ${CONFIG_DIR}/ResourceTable.cpp
  ${CONFIG_DIR}/FontTable.cpp
  ${CONFIG_DIR}/IdTable.cpp
  ${CONFIG_DIR}/MenuTable.cpp
  ${CONFIG_DIR}/WindowTable.cpp
  ${CONFIG_DIR}/CompatibilityArray.cpp
  ${CONFIG_DIR}/ResourceLoader.cpp
  ${CONFIG_DIR}/ResourceCompiler.cpp)

# Localised descriptions of applications, dialogs, controls, texts and images.
set(BASEWERK_LOCALIZE
  ${CONFIG_DIR}/LocalizeSupport.cpp
  ${CONFIG_DIR}/LocalizeParam.cpp
  ${CONFIG_DIR}/LocalizeRect.cpp
  ${CONFIG_DIR}/LocalizeColor.cpp
  ${CONFIG_DIR}/LocalizeString.cpp
  ${CONFIG_DIR}/LocalizeBitmap.cpp
  ${CONFIG_DIR}/LocalizeIcon.cpp
  ${CONFIG_DIR}/LocalizeElement.cpp
  ${CONFIG_DIR}/LocalizeSubView.cpp
  ${CONFIG_DIR}/LocalizeControl.cpp
  ${CONFIG_DIR}/LocalizeVirtualCtrl.cpp
  ${CONFIG_DIR}/LocalizeResource.cpp
  ${CONFIG_DIR}/LocalizeDialog.cpp
  ${CONFIG_DIR}/LocalizeApp.cpp)

# Localised menus, toolbars and keyboard accelerators.
set(BASEWERK_LOCALIZE_COMMANDS
  ${CONFIG_DIR}/LocalizeMenu.cpp
  ${CONFIG_DIR}/LocalizeToolBar.cpp
  ${CONFIG_DIR}/LocalizeAccelerator.cpp)

# The application and dialog bases, skins, web links and the window style of the
# family's programs.
set(BASEWERK_APP_BASE
  ${CONFIG_DIR}/SkinManager.cpp
  ${CONFIG_DIR}/WebLinks.cpp
  ${CONFIG_DIR}/WindowStyle.cpp
  ${CONFIG_DIR}/WinAppEx.cpp
  ${CONFIG_DIR}/DialogEx.cpp)

# Tag scripts: reading, cutting into sections, writing back.
set(BASEWERK_SCRIPTS
  ${CONFIG_DIR}/ScriptItem.cpp
  ${CONFIG_DIR}/Script.cpp
  ${CONFIG_DIR}/ScriptFactory.cpp
  ${CONFIG_DIR}/ScriptSequencer.cpp)

# "Applications.xml": every application's configuration and resource search.
set(BASEWERK_APP_CONFIG
  ${CONFIG_DIR}/AppConfigExManager.cpp
  ${CONFIG_DIR}/AppConfigEx.cpp)
