// The song files' headers and covers, read with TagLib; nothing thrown inside it crosses back into the program.

#include "media/media_tags.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>

namespace {

// Each exported reader opens the file anew, copies what it wants into Qt strings, bytes or
// numbers, and lets TagLib close it on return, so no TagLib pointer outlives a call. The cover
// goes through coverOf, which branches on the concrete file class and hands lists of typed
// pictures to pickPicture. A file that cannot be opened, or an exception, ends as false or 0, and
// the caller's output is written only just before success.
TagLib::FileRef openTags(const QString &path, bool withLength)
{
#ifdef Q_OS_WIN
    // wchar_t is 16 bits wide on Windows, so the UTF-16 buffer passes as it is and names outside
    // the ANSI code page still open.
    return TagLib::FileRef(reinterpret_cast<const wchar_t *>(path.utf16()), withLength, TagLib::AudioProperties::Fast);
#else
    // The encoded bytes are a temporary that lives to the end of this statement, so the file has
    // to be opened within the constructor.
    return TagLib::FileRef(QFile::encodeName(path).constData(), withLength, TagLib::AudioProperties::Fast);
#endif
}

QString fromTag(const TagLib::String &text)
{
    return text.isEmpty() ? QString() : QString::fromStdWString(text.toWString());
}

// The front cover of a list of pictures, else the first one.
template<typename List, typename TypeOf, typename BytesOf>
TagLib::ByteVector pickPicture(const List &pictures, TypeOf typeOf, BytesOf bytesOf)
{
    TagLib::ByteVector first;
    bool haveFirst = false;
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (typeOf(*it) == 3) // the front cover, in both ID3v2's and FLAC's numbering
            return bytesOf(*it);
        // A flag rather than first.isEmpty(): a first picture without data still holds its place.
        // Types 4, 0, 3 give the third picture; types 4, 0 give the first.
        if (!haveFirst) {
            first = bytesOf(*it);
            haveFirst = true;
        }
    }
    return first;
}

TagLib::ByteVector id3Picture(TagLib::ID3v2::Tag *tag)
{
    if (!tag)
        return {};
    const TagLib::ID3v2::FrameList frames = tag->frameList("APIC");
    TagLib::List<TagLib::ID3v2::AttachedPictureFrame *> pictures;
    for (TagLib::ID3v2::Frame *frame : frames) {
        // The cast drops a frame listed under APIC that TagLib holds as another class. The list
        // only borrows the frames; the tag owns them.
        if (auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
            pictures.append(picture);
    }
    return pickPicture(
        pictures, [](TagLib::ID3v2::AttachedPictureFrame *p) { return int(p->type()); },
        [](TagLib::ID3v2::AttachedPictureFrame *p) { return p->picture(); });
}

TagLib::ByteVector flacPicture(const TagLib::List<TagLib::FLAC::Picture *> &pictures)
{
    return pickPicture(
        pictures, [](TagLib::FLAC::Picture *p) { return int(p->type()); },
        [](TagLib::FLAC::Picture *p) { return p->data(); });
}

TagLib::ByteVector coverOf(TagLib::File *file)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        return id3Picture(mpeg->ID3v2Tag());
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        TagLib::ByteVector bytes = flacPicture(flac->pictureList());
        // FLAC can carry pictures in its own blocks or inside the Xiph comment; the second place
        // is read only when the first yields no bytes.
        if (bytes.isEmpty() && flac->xiphComment())
            bytes = flacPicture(flac->xiphComment()->pictureList());
        return bytes;
    }
    if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
        return vorbis->tag() ? flacPicture(vorbis->tag()->pictureList()) : TagLib::ByteVector();
    if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(file))
        return opus->tag() ? flacPicture(opus->tag()->pictureList()) : TagLib::ByteVector();
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        if (!mp4->tag() || !mp4->tag()->contains("covr"))
            return {};
        // MP4 covers carry no front or back type, so the first is taken, after the check for an
        // empty list that front() needs.
        const TagLib::MP4::CoverArtList covers = mp4->tag()->item("covr").toCoverArtList();
        return covers.isEmpty() ? TagLib::ByteVector() : covers.front().data();
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return wav->hasID3v2Tag() ? id3Picture(wav->ID3v2Tag()) : TagLib::ByteVector();
    return {};
}

} // namespace

extern "C" Q_DECL_EXPORT bool vorela_media_header(const QString &path, vorela::MediaHeader *out)
{
    try {
        TagLib::FileRef file = openTags(path, true);
        if (file.isNull() || !out)
            return false;
        vorela::MediaHeader header;
        // Without audio properties the length keeps MediaHeader's default; a negative one becomes
        // 0.
        if (file.audioProperties())
            header.lengthMs = std::max(0, file.audioProperties()->lengthInMilliseconds());
        if (const TagLib::Tag *tag = file.tag()) {
            header.title = fromTag(tag->title());
            header.artist = fromTag(tag->artist());
            header.album = fromTag(tag->album());
            // Clamped while still unsigned, so the cast to int cannot overflow: 4294967295 becomes
            // 1000000.
            header.track = int(std::min<unsigned>(tag->track(), 1'000'000));
            const TagLib::PropertyMap properties = file.file()->properties();
            // TagLib's generic Tag has no album artist getter, so it comes from the property map;
            // of several values the first counts.
            const auto albumArtist = properties.find("ALBUMARTIST");
            if (albumArtist != properties.end() && !albumArtist->second.isEmpty())
                header.albumArtist = fromTag(albumArtist->second.front());
        }
        *out = std::move(header);
        return true;
    } catch (...) {
        return false; // nothing may cross back into the program
    }
}

extern "C" Q_DECL_EXPORT bool vorela_media_cover(const QString &path, qint64 maxBytes, QByteArray *out)
{
    try {
        TagLib::FileRef file = openTags(path, false);
        if (file.isNull() || !out)
            return false;
        const TagLib::ByteVector bytes = coverOf(file.file());
        // The limit is inclusive: a picture of exactly maxBytes passes, and a limit of 0 refuses
        // every picture.
        if (bytes.isEmpty() || qint64(bytes.size()) > maxBytes)
            return false;
        *out = QByteArray(bytes.data(), qsizetype(bytes.size()));
        return true;
    } catch (...) {
        return false;
    }
}

extern "C" Q_DECL_EXPORT qint64 vorela_media_header_length_ms(const QString &path)
{
    try {
        TagLib::FileRef file = openTags(path, true);
        // 0 also stands for an unknown length: modeFor then lets the sound be decoded, and the
        // size check during decoding catches one that is too long.
        if (file.isNull() || !file.audioProperties())
            return 0;
        return std::max(0, file.audioProperties()->lengthInMilliseconds());
    } catch (...) {
        return 0; // nothing may cross back into the program
    }
}
