#pragma once
// The services a lower layer declares and a higher layer implements. A service declares
// what the program must provide as pure virtual, so an implementation that misses one
// does not build, and keeps a default body only where doing nothing is right in the
// program. Its nested `Quiet` answers every call as a program without a scene or a view
// would: it stands in until an implementation is installed at start-up, and the tests'
// recording stand-ins derive from it. The program's own implementations never do.

namespace General {

template <class T>
class Installable {
public:
    // The installed instance (the quiet one while none is installed).
    static T &Get() { return *Slot(); }
    // Installs `instance` (not owned); null restores the quiet one.
    static void Install(T *instance) { Slot() = instance ? instance : &Default(); }

private:
    static T &Default()
    {
        if constexpr (requires { typename T::Quiet; }) {
            static typename T::Quiet instance;
            return instance;
        } else {
            static T instance;
            return instance;
        }
    }
    static T *&Slot()
    {
        static T *slot = &Default();
        return slot;
    }
};

}  // namespace General
