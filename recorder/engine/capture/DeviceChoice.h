#pragma once

#include <QString>

#include <algorithm>
#include <vector>

namespace sonvale::capture {

// Which device and which of its inputs the recorder uses, the same for the real and the
// simulated card. Entry 0 of the list stands for the default device; inputs count from 1.
// `Device` has a name, a usable flag and its list of inputs at `Inputs`.
template <typename Device, auto Inputs> class DeviceChoice {
public:
    explicit DeviceChoice(std::vector<Device>& devices) : m_devices(devices) {}

    // The devices after the default entry.
    int count() const { return std::max(0, static_cast<int>(m_devices.size()) - 1); }
    void selectDevice(int index) {
        if (index >= 0 && index < static_cast<int>(m_devices.size()))
            m_device = index;
    }
    int selectedDevice() const { return m_device; }
    bool usable() const {
        return m_device < static_cast<int>(m_devices.size()) && m_devices[m_device].usable;
    }
    QString deviceName() const { return usable() ? m_devices[m_device].name : QString(); }

    int inputCount() const {
        return usable() ? static_cast<int>((m_devices[m_device].*Inputs).size()) : 0;
    }
    void selectInput(int index) {
        if (index >= 1 && index <= inputCount())
            m_input = index;
    }
    int selectedInput() const { return m_input; }
    // Back to an input number as it was, valid in this list or not.
    void restoreInput(int index) { m_input = index; }
    // The chosen input of a usable device; null when there is none.
    auto* input() const {
        using Input = typename std::remove_reference_t<decltype(m_devices[0].*Inputs)>::value_type;
        if (m_input < 1 || m_input > inputCount())
            return static_cast<Input*>(nullptr);
        return &(m_devices[m_device].*Inputs)[m_input - 1];
    }

private:
    std::vector<Device>& m_devices;
    int m_device = 0;
    int m_input = 1;
};

} // namespace sonvale::capture
