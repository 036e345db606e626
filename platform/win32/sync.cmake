# Sources and tests of the sync part of the Win32 core.
