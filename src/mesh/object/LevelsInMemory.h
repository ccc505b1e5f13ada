#pragma once
// The levels of objects read back whole from the hard drive while a command reads or changes
// them, and put back on the drive when it ends: a level on the drive holds only the faces it
// shows, so whatever writes or steps them works on levels in memory.

#include <QString>

#include <vector>

class Object;

class LevelsInMemory {
public:
    // Reads back the levels of every listed object that has them on the drive (each once).
    explicit LevelsInMemory(const std::vector<Object *> &objects);
    explicit LevelsInMemory(Object *object) : LevelsInMemory(std::vector<Object *>{object}) {}
    // Puts the levels it read back on the drive again.
    ~LevelsInMemory();
    LevelsInMemory(const LevelsInMemory &) = delete;
    LevelsInMemory &operator=(const LevelsInMemory &) = delete;

    // False when the levels of an object could not be read back whole; Failure() names it.
    bool Whole() const { return m_sFailure.isEmpty(); }
    const QString &Failure() const { return m_sFailure; }
    // Whole(); when not, the failure is also shown on the status line, for a command that
    // stops there.
    bool CheckWhole() const;
    // Whether this read the object's levels back from the drive.
    bool WasOnDisk(const Object *object) const;

private:
    std::vector<Object *> m_aMoved;
    QString m_sFailure;
};
