// TCheckBoxes: a cluster of independent on/off items; bit i of the value is item i.
#pragma once

#include "ui/Cluster.h"

class TCheckBoxes : public TCluster {
  public:
    using TCluster::TCluster;

    void draw() override;
    bool mark(int item) override;
    void press(int item) override;
};
