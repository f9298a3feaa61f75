#pragma once

// Stands in for the system's flock while it lives, as the file system or another process
// would make it behave; the real call comes back with its end.
class LockCallDouble {
public:
    enum class Behaviour {
        // The file system keeps no locks: NFS without a lock daemon (ENOLCK).
        noLocks,
        // Locks are a feature the file system lacks (EOPNOTSUPP).
        notSupported,
        // A sweep takes the first file to be locked for a leftover and removes it just
        // before the lock is taken.
        sweptOnce,
        // The call fails for a reason that is no missing lock support (EIO).
        broken,
    };
    explicit LockCallDouble(Behaviour behaviour);
    ~LockCallDouble();
    LockCallDouble(const LockCallDouble&) = delete;
    LockCallDouble& operator=(const LockCallDouble&) = delete;

    // How often the double was asked for a lock.
    static int calls();
};
