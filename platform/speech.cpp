/*
 * Speaks text by starting spd-say or espeak-ng as a separate program. One shared builder makes
 * both argument lists, and two parsers turn the programs' voice listings into names. The system
 * engine looks for its program once, when constructed, and that choice decides the option letters,
 * the pitch and speed ranges and the parser. Voices are listed on the first request for a name,
 * not at construction. A static slot owns the engine in use, which is created on first use or
 * installed by a caller.
 */
#include "platform/speech.h"

#include "platform/process.h"

#include <QStandardPaths>

namespace kv {

namespace {

// Pitch, speed and voice options, then "--" so that a text which begins
// with "-" is still a text.
QStringList SpeakArguments(const char* pitchOption, const char* speedOption, const char* voiceOption,
                           const QString& voice, int pitch, int speed, const QString& text)
{
    QStringList args{QString::fromLatin1(pitchOption), QString::number(pitch), QString::fromLatin1(speedOption),
                     QString::number(speed)};
    // An empty voice leaves the option out, so the program speaks with its own default voice.
    if (!voice.isEmpty())
        args << QString::fromLatin1(voiceOption) << voice;
    args << QStringLiteral("--") << text;
    return args;
}

} // namespace

QStringList SpdSayArguments(const QString& voice, int pitch, int speed, const QString& text)
{
    return SpeakArguments("-p", "-r", "-y", voice, pitch, speed, text);
}

QStringList EspeakArguments(const QString& voice, int pitch, int speed, const QString& text)
{
    return SpeakArguments("-p", "-s", "-v", voice, pitch, speed, text);
}

namespace {

// A listing that ends in a line feed leaves an empty last element here, which the two parsers have
// to drop themselves.
QList<QByteArray> DataLines(const QByteArray& listing)
{
    QList<QByteArray> lines = listing.split('\n');
    if (!lines.isEmpty())
        lines.removeFirst();   // the column header
    return lines;
}

} // namespace

// "Pty Language Age/Gender VoiceName File Other Languages": the name is
// the language column, which -v takes.
QStringList ParseEspeakVoices(const QByteArray& listing)
{
    QStringList voices;
    for (const QByteArray& line : DataLines(listing)) {
        // simplified() trims the line and shrinks the column padding to single spaces: " 5  en-gb
        // --/M" splits into "5", "en-gb" and "--/M", so index 1 is the language.
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() >= 2 && !cols[1].isEmpty())
            voices << QString::fromUtf8(cols[1]);
    }
    return voices;
}

// "NAME LANGUAGE VARIANT".
QStringList ParseSpdVoices(const QByteArray& listing)
{
    QStringList voices;
    for (const QByteArray& line : DataLines(listing)) {
        const QByteArray name = line.simplified().split(' ').value(0);
        if (!name.isEmpty())
            voices << QString::fromUtf8(name);
    }
    return voices;
}

namespace {

// The setters only store their values; they reach the program as arguments of the next Speak, and
// speech already started is not affected.
class SystemSpeechEngine : public SpeechEngine
{
public:
    SystemSpeechEngine()
    {
        m_program = QStandardPaths::findExecutable(QStringLiteral("spd-say"));
        m_spd = !m_program.isEmpty();
        if (!m_spd)
            m_program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
        // The ranges depend on m_spd, so the middle can be taken only after the program is chosen:
        // 0 and 0 for spd-say, 49 and 265 for espeak-ng.
        m_pitch = (PitchMin() + PitchMax()) / 2;
        m_speed = (SpeedMin() + SpeedMax()) / 2;
    }
    bool IsAvailable() const override { return !m_program.isEmpty(); }
    QString VoiceName(int number) const override
    {
        LoadVoices();
        return number >= 1 && number <= m_voices.size() ? m_voices[number - 1] : QString();
    }
    // A number outside the list stores an empty name, which drops the voice option from later
    // Speak calls.
    void SelectVoice(int number) override { m_voice = VoiceName(number); }
    int PitchMin() const override { return m_spd ? -100 : 0; }
    int PitchMax() const override { return m_spd ? 100 : 99; }
    int SpeedMin() const override { return m_spd ? -100 : 80; }
    int SpeedMax() const override { return m_spd ? 100 : 450; }
    void SetPitch(int value) override { m_pitch = value; }
    void SetSpeed(int value) override { m_speed = value; }
    bool Speak(const QString& text) override
    {
        if (!IsAvailable() || text.isEmpty())
            return false;
        const QStringList args = m_spd ? SpdSayArguments(m_voice, m_pitch, m_speed, text)
                                       : EspeakArguments(m_voice, m_pitch, m_speed, text);
        return StartProgramDetached(m_program, args);
    }

private:
    void LoadVoices() const
    {
        if (m_voicesLoaded || !IsAvailable())
            return;
        // Set before the program runs, so a listing that fails or times out leaves the list empty
        // and is not tried again, with its wait, at each VoiceName.
        m_voicesLoaded = true;
        ProcessOptions options;
        options.captureOutput = true;
        options.timeoutMs = 5000;
        const ProcessResult result =
            RunProgram(m_program, {m_spd ? QStringLiteral("-L") : QStringLiteral("--voices")}, options);
        if (result.finished && result.exitCode == 0)
            m_voices = m_spd ? ParseSpdVoices(result.output) : ParseEspeakVoices(result.output);
    }

    QString m_program;
    bool m_spd = false;
    QString m_voice;
    int m_pitch = 0;
    int m_speed = 0;
    mutable bool m_voicesLoaded = false;
    mutable QStringList m_voices;
};

std::unique_ptr<SpeechEngine>& Slot()
{
    static std::unique_ptr<SpeechEngine> engine;
    return engine;
}

} // namespace

std::unique_ptr<SpeechEngine> MakeSystemSpeechEngine()
{
    return std::make_unique<SystemSpeechEngine>();
}

SpeechEngine* CurrentSpeechEngine()
{
    if (!Slot())
        Slot() = MakeSystemSpeechEngine();
    return Slot().get();
}

// Ownership passes both ways. A pointer obtained earlier from CurrentSpeechEngine stays valid only
// while the caller keeps the returned engine. Installing null makes the next CurrentSpeechEngine
// create the system engine again.
std::unique_ptr<SpeechEngine> InstallSpeechEngine(std::unique_ptr<SpeechEngine> engine)
{
    std::unique_ptr<SpeechEngine> old = std::move(Slot());
    Slot() = std::move(engine);
    return old;
}

} // namespace kv
