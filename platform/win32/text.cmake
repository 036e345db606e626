# Sources and tests of the text part of the Win32 core.
