// Starting the child of the swapping launcher and waiting for it, with or without the program's
// memory image swapped out meanwhile.
#pragma once

class MemoryImage;
class SwapFile;

struct ChildLaunch {
    const char* program = nullptr; // the path given to exec
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    // Opened redirection files the child gets as its standard input, output and error; -1:
    // inherited.
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
};

// Forks the child first; it waits on a pipe until the parent has written the image to 'swap'
// and released it (when 'image' is given), then takes its redirections, keeps only its standard
// handles across exec and execs. The parent, swapped out, only signals, waits and reads the image
// back; if that fails it deletes the swap file and ends the program with exit code 255.
// Returns the child's exit code (0-255), 0x0100 + the signal that killed it, 0x0300 + errno when
// it could not be started, or 0x0502 when the image could not be written (the child is not
// started and nothing was released).
int launchChild(const ChildLaunch& launch, MemoryImage* image, SwapFile* swap);

// The child replaces the program. Returns only when that failed: 0x0300 + errno.
int overlayChild(const ChildLaunch& launch);
