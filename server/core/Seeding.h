#pragma once

#include <filesystem>
#include <string>

namespace peregra::server {

class Storage;

// Writes the data set's places into a storage that holds none yet (a new database), in one
// transaction; a storage that has places is left alone. The file is a JSON array of place records,
// each with an id and coordinates. False with `problem` naming the file when it cannot be read or
// a record is unfit (then nothing is written).
bool seedPlacesIfEmpty(Storage& storage, const std::filesystem::path& placesFile, std::string& problem);

}  // namespace peregra::server
