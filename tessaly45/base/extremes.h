#pragma once

// The item of a walk with the lowest key, taken one after another: the key starts at the bound
// given, and an item is taken only when its key is below every key seen before and the bound
// (the first of equally low ones stays). taken says whether any was.
template <class Item> struct TevbLowest {
    double key;
    Item item{};
    bool taken = false;

    void take(double k, const Item& candidate) {
        if (k < key) {
            key = k;
            item = candidate;
            taken = true;
        }
    }
};

// The nearest item of a walk by distance, taken one after another: as TevbLowest (the bound
// given is never reached), but once an item is taken a later one is taken only when it is
// nearer by more than the tolerance that comes with it, the point tolerance of the coordinates
// compared. Items equally near at the origin stay equally near wherever the rounding of their
// carried coordinates puts them, and the first of them stays taken.
template <class Item> struct TevbNearest {
    double key;
    Item item{};
    bool taken = false;

    void take(double distance, double tolerance, const Item& candidate) {
        if (taken ? distance < key - tolerance : distance < key) {
            key = distance;
            item = candidate;
            taken = true;
        }
    }
};

// The items of a walk with the lowest and the highest key, taken one after another. The keys
// start at the bounds given: an item is taken as the low (high) one only when its key is below
// (above) every key seen before and the bound, so a walk that takes nothing leaves the bounds and
// the items' starting values as they were.
template <class Item> struct TevbKeyedExtremes {
    double lowKey;
    double highKey;
    Item low{};
    Item high{};

    void take(double key, const Item& item) {
        if (key < lowKey) {
            lowKey = key;
            low = item;
        }
        if (key > highKey) {
            highKey = key;
            high = item;
        }
    }
};
