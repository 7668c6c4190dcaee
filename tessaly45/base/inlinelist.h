#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

// A list of plain values (pointers, ids) that holds its first Inline entries inside itself and
// takes memory from its allocator only when it grows beyond them. Made for the many short lists
// a large structure keeps per element (a graph node's edges): a list that stays within its room
// costs no allocation, and the list is no larger than a std::vector while Inline fits in the
// pointer and count a vector keeps (Inline 2 for pointers).
//
// Grown beyond its room, the list doubles its capacity. clear() keeps the room taken; the room
// goes back when the list does. Iterators are plain pointers, valid until the list grows or
// goes, as a vector's are. The values are copied as bytes, so they must be trivially copyable;
// the allocator must be stateless (one made afresh gives back what another took).
template <class T, size_t Inline, class Alloc = std::allocator<T>> class TevbInlineList {
    static_assert(std::is_trivially_copyable_v<T>, "the list copies its values as bytes");
    static_assert(std::is_empty_v<Alloc>, "the list keeps no allocator of its own");
    static_assert(Inline >= 1, "the list holds at least one value inside itself");

public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;

    TevbInlineList() = default;
    TevbInlineList(const TevbInlineList& other) { assignFrom(other); }
    TevbInlineList(TevbInlineList&& other) noexcept { takeFrom(other); }
    TevbInlineList& operator=(const TevbInlineList& other) {
        if (this != &other) assignFrom(other);
        return *this;
    }
    TevbInlineList& operator=(TevbInlineList&& other) noexcept {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    ~TevbInlineList() { release(); }

    // How many values the list holds inside itself.
    static constexpr size_t inlineCapacity() { return Inline; }
    // Whether the values live in memory of the allocator rather than inside the list.
    bool spilled() const { return capacity_ > Inline; }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    T* data() { return spilled() ? spill_ : inline_; }
    const T* data() const { return spilled() ? spill_ : inline_; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    // Room for n values at least (never less than the list has).
    void reserve(size_t n) {
        if (n > capacity_) growTo(n);
    }

    void push_back(T value) {
        if (size_ == capacity_) growTo(size_t{capacity_} * 2);
        data()[size_++] = value;
    }

    iterator insert(const_iterator position, T value) {
        const size_t at = static_cast<size_t>(position - data());
        if (size_ == capacity_) growTo(size_t{capacity_} * 2);
        T* values = data();
        std::memmove(values + at + 1, values + at, (size_ - at) * sizeof(T));
        values[at] = value;
        ++size_;
        return values + at;
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }

    iterator erase(const_iterator first, const_iterator last) {
        T* values = data();
        const size_t from = static_cast<size_t>(first - values);
        const size_t to = static_cast<size_t>(last - values);
        std::memmove(values + from, values + to, (size_ - to) * sizeof(T));
        size_ -= static_cast<uint32_t>(to - from);
        return values + from;
    }

    void pop_back() { --size_; }
    // Empties the list; the room it took stays for what comes next.
    void clear() { size_ = 0; }

private:
    void growTo(size_t wanted) {
        if (wanted > UINT32_MAX) throw std::length_error("TevbInlineList");
        T* values = Alloc().allocate(wanted);
        std::memcpy(values, data(), size_ * sizeof(T));
        release();
        spill_ = values;
        capacity_ = static_cast<uint32_t>(wanted);
    }

    // Gives the room taken back; the list is left inside itself with its count unchanged (the
    // callers set it).
    void release() {
        if (spilled()) Alloc().deallocate(spill_, capacity_);
        capacity_ = static_cast<uint32_t>(Inline);
    }

    // The list becomes a copy of the other, keeping its own room where the copy fits.
    void assignFrom(const TevbInlineList& other) {
        if (other.size_ > capacity_) {
            release();
            size_ = 0;
            growTo(other.size_);
        }
        std::memcpy(data(), other.data(), other.size_ * sizeof(T));
        size_ = other.size_;
    }

    // This list holds nothing of the allocator's; the other one is left empty inside itself.
    void takeFrom(TevbInlineList& other) {
        if (other.spilled()) {
            spill_ = other.spill_;
            capacity_ = other.capacity_;
        } else {
            std::memcpy(inline_, other.inline_, other.size_ * sizeof(T));
            capacity_ = static_cast<uint32_t>(Inline);
        }
        size_ = other.size_;
        other.capacity_ = static_cast<uint32_t>(Inline);
        other.size_ = 0;
    }

    uint32_t size_ = 0;
    uint32_t capacity_ = static_cast<uint32_t>(Inline); // Inline while the values are inside
    union {
        T* spill_;
        T inline_[Inline];
    };
};
