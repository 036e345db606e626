// The agent's application object in a test program, so that the windows and the
// tray read its settings as they do in the agent.
#include "VqAgentApp.h"

CVqAgentApp theApp;
