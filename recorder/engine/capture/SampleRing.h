#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace sonvale::capture {

// A lock-free ring of samples for exactly one writer thread and one reader thread. The
// storage is made once, before the threads use it; push and pop never allocate. It is not
// filled in advance, so pages the sound never reaches cost no memory.
class SampleRing {
public:
    void reset(std::size_t capacity) {
        m_data.reset(new std::int16_t[capacity + 1]); // owned by m_data; left unfilled
        m_size = capacity + 1;
        m_head.store(0, std::memory_order_relaxed);
        m_tail.store(0, std::memory_order_relaxed);
    }
    // Gives the storage back; the ring holds nothing until the next reset.
    void release() {
        m_data.reset();
        m_size = 0;
        m_head.store(0, std::memory_order_relaxed);
        m_tail.store(0, std::memory_order_relaxed);
    }

    // Writer side: stores what fits and returns how many samples were stored.
    std::size_t push(const std::int16_t* samples, std::size_t count) {
        if (m_size == 0)
            return 0;
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        const std::size_t free = (tail + m_size - head - 1) % m_size;
        const std::size_t n = std::min(count, free);
        const std::size_t first = std::min(n, m_size - head);
        std::memcpy(m_data.get() + head, samples, first * sizeof(std::int16_t));
        std::memcpy(m_data.get(), samples + first, (n - first) * sizeof(std::int16_t));
        m_head.store((head + n) % m_size, std::memory_order_release);
        return n;
    }

    // Reader side: moves up to max samples into out and returns how many.
    std::size_t pop(std::int16_t* out, std::size_t max) {
        if (m_size == 0)
            return 0;
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        const std::size_t n = std::min(max, (head + m_size - tail) % m_size);
        const std::size_t first = std::min(n, m_size - tail);
        std::memcpy(out, m_data.get() + tail, first * sizeof(std::int16_t));
        std::memcpy(out + first, m_data.get(), (n - first) * sizeof(std::int16_t));
        m_tail.store((tail + n) % m_size, std::memory_order_release);
        return n;
    }

    std::size_t available() const {
        if (m_size == 0)
            return 0;
        return (m_head.load(std::memory_order_acquire) + m_size -
                m_tail.load(std::memory_order_acquire)) %
               m_size;
    }

private:
    std::unique_ptr<std::int16_t[]> m_data;
    std::size_t m_size = 0;
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};

} // namespace sonvale::capture
