/*
 * Implements a growable list whose first N elements live in a byte buffer inside the object, with
 * a heap buffer taking over once they no longer fit. data_ points at whichever buffer is in use,
 * so element access is the same for both, and comparing it with the inline address tells which one
 * it is. Additions go through emplace_back or resize, which call Grow when room runs out. Moving a
 * list hands over a heap buffer as it is, but moves inline elements one by one.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace arena {

// A vector that holds its first N elements in itself and goes to the heap only past them, for
// short lists made and dropped many times a frame (a room message's arguments). The subset of
// std::vector's interface that such lists use; iterators are pointers and are invalidated as a
// std::vector's are (a move of an inline list moves its elements).
template <class T, std::size_t N>
class SmallVector {
    static_assert(N > 0);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    SmallVector() noexcept = default;
    explicit SmallVector(size_type n) { resize(n); }
    SmallVector(size_type n, const T& value) { assign(n, value); }
    SmallVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    // The constraint keeps a call such as (3, 7) on a list of int away from this overload: an int
    // is not an iterator, so it means three copies of 7.
    template <std::input_iterator It>
    SmallVector(It first, It last) {
        assign(first, last);
    }
    SmallVector(const SmallVector& other) { assign(other.begin(), other.end()); }
    // Moving a heap buffer cannot throw, but moving inline elements runs T's move constructor, so
    // the promise depends on T.
    SmallVector(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        TakeFrom(other);
    }
    ~SmallVector() {
        clear();
        FreeHeap();
    }

    SmallVector& operator=(const SmallVector& other) {
        // Assigning to itself must be a no-op: assign clears first and would destroy the very
        // elements it is about to copy.
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    SmallVector& operator=(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (this != &other) {
            clear();
            FreeHeap();
            TakeFrom(other);
        }
        return *this;
    }
    SmallVector& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }

    template <std::input_iterator It>
    void assign(It first, It last) {
        // The old elements are destroyed before the new ones are read, so the range must not lie
        // in this list.
        clear();
        // Measuring a single-pass range would use it up, so just forward iterators reserve ahead;
        // others grow as they go.
        if constexpr (std::forward_iterator<It>)
            reserve(static_cast<size_type>(std::distance(first, last)));
        for (; first != last; ++first) emplace_back(*first);
    }
    void assign(size_type n, const T& value) {
        // `value` must not be an element of this list, as it would be destroyed here before it is
        // copied.
        clear();
        reserve(n);
        for (size_type i = 0; i < n; ++i) emplace_back(value);
    }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    const_iterator cbegin() const noexcept { return data_; }
    const_iterator cend() const noexcept { return data_ + size_; }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return capacity_; }
    // True while the elements are held in the list itself.
    bool IsInline() const noexcept { return data_ == Inline(); }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T& operator[](size_type i) { return data_[i]; }
    const T& operator[](size_type i) const { return data_[i]; }
    T& at(size_type i) {
        if (i >= size_) throw std::out_of_range("SmallVector::at");
        return data_[i];
    }
    const T& at(size_type i) const {
        if (i >= size_) throw std::out_of_range("SmallVector::at");
        return data_[i];
    }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    // The list must not be empty: size_ - 1 would wrap round to a huge index.
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void reserve(size_type n) {
        if (n > capacity_) Grow(n);
    }
    void clear() noexcept {
        // Capacity stays as it was, so a list that went to the heap keeps its buffer for the next
        // elements.
        std::destroy(begin(), end());
        size_ = 0;
    }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) {
            // The new element may refer to one of ours: make it before moving them.
            T value(std::forward<Args>(args)...);
            // Doubling keeps repeated additions cheap: with N = 4 the capacity goes 4, 8, 16. A
            // reserve, by contrast, grows to exactly what was asked.
            Grow(capacity_ * 2);
            return *std::construct_at(data_ + size_++, std::move(value));
        }
        return *std::construct_at(data_ + size_++, std::forward<Args>(args)...);
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back() { std::destroy_at(data_ + --size_); }
    void resize(size_type n) {
        if (n < size_) {
            std::destroy(begin() + n, end());
            size_ = n;
            return;
        }
        // The added elements are value-initialized, so numbers start at 0.
        reserve(n);
        while (size_ < n) std::construct_at(data_ + size_++);
    }
    iterator erase(const_iterator first, const_iterator last) {
        T* from = data_ + (first - data_);
        T* to = data_ + (last - data_);
        // The tail moves down over the gap and the leftover slots at the end are destroyed:
        // erasing positions 1 and 2 of five elements moves the last two to 1 and 2 and leaves a
        // size of 3.
        T* newEnd = std::move(to, end(), from);
        std::destroy(newEnd, end());
        size_ = static_cast<size_type>(newEnd - data_);
        return from;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }

    friend bool operator==(const SmallVector& a, const SmallVector& b) {
        // Both ends are passed so that lists of different length compare unequal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T* Inline() noexcept { return std::launder(reinterpret_cast<T*>(inline_)); }
    const T* Inline() const noexcept { return std::launder(reinterpret_cast<const T*>(inline_)); }

    void Grow(size_type n) {
        T* heap = static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{alignof(T)}));
        std::uninitialized_move(begin(), end(), heap);
        std::destroy(begin(), end());
        // FreeHeap points the list back at its inline buffer, so the new buffer and capacity must
        // be set after it. `n` must be no less than the current size.
        FreeHeap();
        data_ = heap;
        capacity_ = n;
    }
    void FreeHeap() noexcept {
        // The elements must be destroyed already. The alignment has to match the one Grow
        // allocated with.
        if (!IsInline()) ::operator delete (data_, std::align_val_t{alignof(T)});
        data_ = Inline();
        capacity_ = N;
    }
    // Into an empty inline list: takes a heap buffer as it is, or moves inline elements.
    void TakeFrom(SmallVector& other) {
        if (!other.IsInline()) {
            data_ = other.data_;
            capacity_ = other.capacity_;
            size_ = other.size_;
            // The source gives up the buffer and becomes an empty inline list, so its destructor
            // does not free what this list now owns.
            other.data_ = other.Inline();
            other.capacity_ = N;
            other.size_ = 0;
            return;
        }
        std::uninitialized_move(other.begin(), other.end(), data_);
        size_ = other.size_;
        other.clear();
    }

    // This may point into the object itself, so a list must be moved by its constructors and not
    // by copying its bytes.
    T* data_ = Inline();
    size_type size_ = 0;
    size_type capacity_ = N;
    // Raw bytes, so an empty list constructs no T.
    alignas(T) unsigned char inline_[N * sizeof(T)];
};

}  // namespace arena
