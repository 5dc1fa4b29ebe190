// The Kill command of the message window: the message's subject or author put on a kill list.
#pragma once

class TMsgWindow;

void killMessage(TMsgWindow& window);
