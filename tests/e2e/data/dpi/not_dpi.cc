// Holds prose instead of code, so compiling it by mistake fails.
This file is not C; korvel only takes files ending exactly in ".c".
