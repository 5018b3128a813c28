#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonvale::capture {

// A lock-free ring of samples for exactly one writer thread and one reader thread. The
// storage is made once, before the threads use it; push and pop never allocate.
class SampleRing {
public:
    void reset(std::size_t capacity) {
        m_data.assign(capacity + 1, 0);
        m_head.store(0, std::memory_order_relaxed);
        m_tail.store(0, std::memory_order_relaxed);
    }

    // Writer side: stores what fits and returns how many samples were stored.
    std::size_t push(const std::int16_t* samples, std::size_t count) {
        const std::size_t size = m_data.size();
        if (size == 0)
            return 0;
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        const std::size_t free = (tail + size - head - 1) % size;
        const std::size_t n = count < free ? count : free;
        for (std::size_t i = 0; i < n; ++i)
            m_data[(head + i) % size] = samples[i];
        m_head.store((head + n) % size, std::memory_order_release);
        return n;
    }

    // Reader side: moves up to max samples into out and returns how many.
    std::size_t pop(std::int16_t* out, std::size_t max) {
        const std::size_t size = m_data.size();
        if (size == 0)
            return 0;
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        const std::size_t available = (head + size - tail) % size;
        const std::size_t n = max < available ? max : available;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = m_data[(tail + i) % size];
        m_tail.store((tail + n) % size, std::memory_order_release);
        return n;
    }

    std::size_t available() const {
        const std::size_t size = m_data.size();
        if (size == 0)
            return 0;
        return (m_head.load(std::memory_order_acquire) + size -
                m_tail.load(std::memory_order_acquire)) %
               size;
    }

private:
    std::vector<std::int16_t> m_data;
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};

} // namespace sonvale::capture
