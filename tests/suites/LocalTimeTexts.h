#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

// The local date and time of every second from `first` to `last`, each as
// "DD.MM.YYYY - hh:mm:ss", formatted by the C library rather than by the model,
// so that a test can check a clock reading taken somewhere in that window.
inline std::vector<std::string> LocalTimeTextsBetween(std::time_t first, std::time_t last)
{
    std::vector<std::string> texts;
    for (std::time_t second = first; second <= last; ++second) {
        std::tm local{};
        std::array<char, 64> text{};
        if (localtime_r(&second, &local) != nullptr &&
            std::strftime(text.data(), text.size(), "%d.%m.%Y - %H:%M:%S", &local) != 0) {
            texts.emplace_back(text.data());
        }
    }
    return texts;
}
