// Connects the packet store's reporter to the application: its messages become message boxes
// and its spinner ticks step the busy indicator of the indexing window.
#pragma once

void connectStoreReporter();
