// Runs the editor of the setup on one file.
#pragma once

#include <string>
#include <vector>

class TApplication;

// The editor setting split into program and arguments at blanks (no shell): "nano -w" gives
// {"nano", "-w"}.
std::vector<std::string> editorCommand(const std::string& setting);

// True when the editor was started, whatever its exit code; false when no editor is set or it
// could not be started (already reported).
bool runEditor(TApplication& app, const std::string& path);
