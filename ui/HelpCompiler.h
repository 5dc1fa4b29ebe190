// compileHelp: turns the text source of a help file into the bytes of a compiled help file that
// THelpFile reads (the source language is described in tools/helpc/FORMAT.md).
#pragma once

#include <string>
#include <vector>

// Returns the bytes of the help file, or an empty string when the source has errors; each error
// is appended to 'errors' as "SOURCENAME:LINE: message".
std::string compileHelp(const std::string& source, std::vector<std::string>& errors,
                        const std::string& sourceName = "help source");
