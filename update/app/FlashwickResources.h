// Flashwick's resources: the templates of its four dialogs and its two icons,
// registered for the running program.
#pragma once

// Registers them once for the running program; later calls do nothing.
void RegisterFlashwickResources();
