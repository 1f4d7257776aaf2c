// Tests: a disk that takes no more bytes, as a full disk does, for the time
// of one object (nothing when `active` is false). No file of the process
// grows past `octets` bytes; a write past it fails with EFBIG rather than
// stop the process (the signal that the system sends then is ignored
// meanwhile). Also as root, which the rights on a folder do not stop.
#pragma once

#include <csignal>
#include <sys/resource.h>

class LimiteEcriture {
public:
    explicit LimiteEcriture(rlim_t octets, bool active = true) : m_active(active)
    {
        if (!m_active) return;
        ::getrlimit(RLIMIT_FSIZE, &m_avant);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_avant;
        limite.rlim_cur = octets;
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~LimiteEcriture()
    {
        if (!m_active) return;
        ::setrlimit(RLIMIT_FSIZE, &m_avant);
        std::signal(SIGXFSZ, m_signal);
    }
    LimiteEcriture(const LimiteEcriture&) = delete;
    LimiteEcriture& operator=(const LimiteEcriture&) = delete;

private:
    bool m_active;
    rlimit m_avant{};
    void (*m_signal)(int) = nullptr;
};
