#pragma once

#include <sys/resource.h>

// While it lives, every write past `bytes` into any file of this process fails as on a
// full disk (EFBIG instead of ENOSPC; the signal that would kill the process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};
