#include "Core/Records/AppSettings.h"
#include "Core/Records/BackupDocument.h"
#include "Core/Records/Channel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/Profile.h"
#include "Core/Records/SourceCredentials.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "Core/Runtime/Json.h"
#include "Core/Runtime/JsonError.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <class Record> QByteArray written(const Record &record)
{
    Json::ObjectWriter writer;
    record.writeJson(writer);
    return Json::serialize(writer.object(), Json::Format::compact);
}

// A record that reads must write text that reads back as the same record.
template <class Record> void check(const QByteArray &bytes)
{
    std::optional<Record> record;
    try {
        record = Record::readJson(Json::ObjectReader(Json::parseObject(bytes)));
    } catch (const JsonError &) {
        return;
    }
    QByteArray text;
    try {
        text = written(*record);
    } catch (const JsonError &) {
        // A number out of range reads as infinity, which no store may write.
        return;
    }
    if (!(Record::readJson(Json::ObjectReader(Json::parseObject(text))) == *record))
        std::abort();
}

} // namespace

// A stored record as the stores read it back; the first byte chooses the kind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 9) {
    case 0:
        check<Channel>(bytes);
        break;
    case 1:
        check<EPGProgramme>(bytes);
        break;
    case 2:
        check<VODItem>(bytes);
        break;
    case 3:
        check<Profile>(bytes);
        break;
    case 4:
        check<AppSettings>(bytes);
        break;
    case 5:
        check<SourceCredentials>(bytes);
        break;
    case 6:
        check<PlaybackTarget>(bytes);
        break;
    case 7:
        check<WatchProgress>(bytes);
        break;
    default:
        check<BackupDocument>(bytes);
        break;
    }
    return 0;
}
