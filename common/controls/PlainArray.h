#pragma once
// An array of plain values that grows by realloc and leaves what it has not been given
// uninitialised. Above glibc's mmap threshold realloc moves a block by remapping its pages instead
// of copying them, and room that is never written is never touched, so a page is faulted in once,
// when a value first lands on it. clear() keeps the memory for the next fill.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

template <typename T>
class TPlainArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    TPlainArray() = default;
    ~TPlainArray() { std::free(m_data); }
    TPlainArray(const TPlainArray&) = delete;
    TPlainArray& operator=(const TPlainArray&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t bytes() const { return m_size * sizeof(T); }  // in use (room beyond is touched only once used)

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void clear() { m_size = 0; }
    void reserve(size_t n) {
        if (n > m_capacity)
            reallocate(n);
    }
    // n values, those beyond the old size uninitialised.
    void resize(size_t n) {
        if (n > m_capacity)
            reallocate(std::max(n, m_capacity * 2));
        m_size = n;
    }
    void push_back(const T& value) {
        if (m_size == m_capacity)
            reallocate(std::max<size_t>(m_capacity * 2, 1024 / sizeof(T) + 1));
        m_data[m_size++] = value;
    }
    // Room for n more values at the end, uninitialised.
    T* extend(size_t n) {
        const size_t at = m_size;
        resize(m_size + n);
        return m_data + at;
    }

private:
    void reallocate(size_t capacity) {
        void* grown = std::realloc(m_data, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
