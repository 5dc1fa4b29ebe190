// THintStatusLine: the program's status line; its hint is the text of the current help context.
#pragma once

#include "ui/StatusLine.h"

#include <string>

class THintStatusLine : public TStatusLine {
  public:
    using TStatusLine::TStatusLine;
    std::string hint(uint16_t aHelpCtx) override;
};

// The hint text of a help context; empty for a context without one.
const char* hintText(uint16_t helpCtx);
