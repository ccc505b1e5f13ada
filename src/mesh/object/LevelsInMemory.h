#pragma once
// The one gate through which commands and writers reach an object's levels. While an object's
// levels live on the hard drive, the faces finer levels cover wait in the levels' files
// (parked); this reads them back, with their state, for as long as it lives, and parks them
// again when it ends. The command dispatcher holds one around every command that reads or
// changes levels of several objects, an object's level calls hold one for that object, and
// every writer and bake run outside a command holds its own: nothing works on a level half
// on the drive. Each read-back is logged, one line per object.

#include <QString>

#include <vector>

class Object;

class LevelsInMemory {
public:
    // Reads back the parked levels of every listed object (each once). An object a gate
    // opened earlier holds is left to that gate.
    explicit LevelsInMemory(const std::vector<Object *> &objects);
    explicit LevelsInMemory(Object *object) : LevelsInMemory(std::vector<Object *>{object}) {}
    // Parks again the levels it read back of objects that still keep them on the drive.
    ~LevelsInMemory();
    LevelsInMemory(const LevelsInMemory &) = delete;
    LevelsInMemory &operator=(const LevelsInMemory &) = delete;

    // Forgets the objects it read back that are not in `present` (a command deleted them).
    void KeepOnly(const std::vector<Object *> &present);

    // False when the levels of an object could not be read back whole; Failure() names the
    // object and the reason. That object's levels stay parked.
    bool Whole() const { return m_sFailure.isEmpty(); }
    const QString &Failure() const { return m_sFailure; }
    // Whole(); when not, the failure is also shown on the status line, for a command that
    // stops there.
    bool CheckWhole() const;
    // Whether this holds any object's levels (and parks them again).
    bool Moved() const { return !m_aHeld.empty(); }

private:
    static void Release(const Object *object);

    struct Held {
        Object *object;
        bool above;  // levels above the shown one were parked
    };
    std::vector<Held> m_aHeld;
    QString m_sFailure;
};
