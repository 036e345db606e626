// Wizmora's entry point: runs the application object.
#include <afxwin.h>

int main(int argc, char** argv) { return AfxRunApplication(argc, argv); }
