// TStringCollection: a sorted collection of heap texts (char* from newStr or new[]) that it owns.
#pragma once

#include "ui/Collection.h"

class TStringCollection : public TSortedCollection {
  public:
    TStringCollection(ccIndex aLimit, ccIndex aDelta) : TSortedCollection(aLimit, aDelta) {}
    ~TStringCollection() override { shutDown(); }

    // Byte order of the texts (strcmp).
    int compare(void* key1, void* key2) override;

  protected:
    void freeItem(void* item) override;
};
