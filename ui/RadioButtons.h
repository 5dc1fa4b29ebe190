// TRadioButtons: a cluster where exactly one item is on; the value is the index of that item,
// and moving the focus to an item turns it on.
#pragma once

#include "ui/Cluster.h"

class TRadioButtons : public TCluster {
  public:
    using TCluster::TCluster;

    void draw() override;
    bool mark(int item) override;
    void movedTo(int item) override;
    void press(int item) override;
    void setData(void* rec) override;
};
