// Saves every option variable of the option table and puts them back when it goes, so a test can
// change settings, the command-line globals and the lists freely.
#ifndef VARNEL_TEST_OPTION_STATE_H
#define VARNEL_TEST_OPTION_STATE_H

#include <cstdint>
#include <string>
#include <vector>

class OptionState
{
  public:
    OptionState();
    ~OptionState();
    // Puts the saved values back (the destructor does too).
    void Restore() const;

  private:
    struct saved_t
    {
        bool b;
        int i;
        uint32_t c;
        std::string s;
        std::vector<std::string> list;
    };
    std::vector<saved_t> saved_;
};

// The log lines kept since the count was taken (LogKeptCount), joined.
std::string LogLinesSince(int count);

#endif
