// The resources of the information, about and help dialogs (English texts and
// dialog templates), registered for the program that runs them.
#pragma once

// Registers them once for the running program; later calls do nothing.
void RegisterInformationResources();
