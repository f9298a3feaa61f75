#pragma once

#include <atomic>
#include <exception>

// How far loading an attachment has come (pages read of a PDF's total) and whether the user
// asked to stop. Written by the worker that reads, read and cancelled from the main thread.
class LoadProgress {
public:
    struct Pages {
        int read = 0;
        int total = 0;
        bool operator==(const Pages&) const = default;
    };

    void setPages(int read, int total);
    Pages pages() const;
    void cancel();
    bool cancelled() const;

private:
    std::atomic<int> m_read{0};
    std::atomic<int> m_total{0};
    std::atomic<bool> m_cancelled{false};
};

// Thrown by a load the user cancelled: nothing to report.
class LoadCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "attachment loading cancelled"; }
};
