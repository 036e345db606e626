# Sources and tests of the core part of the Win32 core.
