# Sources and tests of the files part of the Win32 core.
