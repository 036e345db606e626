// The agent program: its one application object and the entry point.
#include "VqAgentApp.h"

CVqAgentApp theApp;

int main(int argc, char** argv) { return AfxRunApplication(argc, argv); }
