#pragma once

#include <QTemporaryDir>
#include <filesystem>

namespace peregra::test {

// A fresh directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() = default;
    std::filesystem::path path() const { return dir_.path().toStdString(); }
    std::filesystem::path file(const std::string& name) const { return path() / name; }

private:
    QTemporaryDir dir_;
};

}  // namespace peregra::test
