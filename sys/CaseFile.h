// Finding a file whose name the program built itself when the directory holds it in another
// letter case (files unpacked from DOS archives are often upper case).
#pragma once

#include <string>

// 'path' when it exists; otherwise the file of the same directory whose name equals the last
// component of 'path' ignoring ASCII letter case (the first such name in byte order when there
// are several); otherwise 'path' unchanged. The directory part is taken exactly.
std::string findFileNoCase(const std::string& path);
