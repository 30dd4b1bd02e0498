// The text map format: the writer of the TEXTMAP and ENDMAP lumps and the reader that builds the
// level's objects from a TEXTMAP lump. The reader works through the lump in one fixed window and never
// holds the whole text; numbers are written and read the same way whatever the user's locale.
#ifndef VARNEL_M_UDMF_H
#define VARNEL_M_UDMF_H

#include <cstddef>
#include <string>

class Lump_c;

// Where the lexer's bytes come from: reads exactly len bytes into data, false when it cannot.
typedef bool (*udmf_read_func_t)(void *ctx, void *data, int len);

// Where the writer's text goes: takes len bytes, false when they could not be written.
typedef bool (*udmf_write_func_t)(void *ctx, const void *data, int len);

// A byte source in memory, for UDMF_ReadMemory.
struct udmf_memory_t
{
    const unsigned char *data;
    size_t length;
    size_t offset;
};

// The read function of a udmf_memory_t (ctx), reading from its offset on.
bool UDMF_ReadMemory(void *ctx, void *data, int len);

// The token reader over one lump: a window of lump text refilled by halves as reading passes its
// middle, so at least UDMF_HALF bytes from the start of a token are in the window when the lump has them.
class udmf_lexer_c
{
  public:
    static const int WINDOW = 16384;
    static const int HALF = 8192;

    unsigned char buffer[WINDOW];
    int pos = 0;          // read position in the window
    int valid = 0;        // number of valid bytes in the window
    long long remain = 0; // lump bytes not yet read into the window
    bool at_eof = false;
    bool in_comment = false;

    udmf_read_func_t read_func = nullptr;
    void *read_ctx = nullptr;

    // A reader over length bytes taken from func, which is called sequentially.
    udmf_lexer_c(long long length, udmf_read_func_t func, void *ctx);
};

// Reads the TEXTMAP lump of the level being loaded into the level's arrays; nothing when it has none.
void UDMF_ReadLevel();

// Reads a whole text from the lexer into the level's arrays and checks the references, as the loader
// does for a TEXTMAP lump (the loader has cleared the level and set the format).
void UDMF_ReadFrom(udmf_lexer_c &lex);

// Makes the object of a block and applies its assignments up to the closing brace.
void UDMF_ParseBlock(udmf_lexer_c &lex, const std::string &block);

// The next token; the empty token when the input is used up or could not be read.
std::string UDMF_NextToken(udmf_lexer_c &lex);

// Moves the read position to the next newline in the window (or to the end of its valid bytes).
void UDMF_SkipToEOLN(udmf_lexer_c &lex);

// Writes the TEXTMAP text of the level to a sink, in large pieces; false when the sink failed.
bool UDMF_WriteText(udmf_write_func_t func, void *ctx);

// The coordinate text of a stored fixed-point value: map units with three decimals ("%1.3f" in the C
// locale of value / 4096); buf holds at least 24 characters. Returns the length.
int UDMF_FormatCoord(char *buf, int value);

// The floating-point value of a number token in the C locale (0 when it is no number).
double UDMF_ParseDouble(const char *s, int len);

// The integer value of a number token as the C library's decimal conversion reads it, clamped to the
// range of int (0 when it is no number).
int UDMF_ParseInt(const char *s, int len);

#endif
