// The program's terms of use, shown by the main window's notice button.
#pragma once

namespace coordconv {

inline constexpr char16_t kNoticeText[] =
    u"Το πρόγραμμα διατίθεται ελεύθερα για διδακτική και επαγγελματική χρήση. "
    u"Παρέχεται όπως είναι, χωρίς καμία εγγύηση για την ορθότητα των αποτελεσμάτων "
    u"ή για την καταλληλότητά του για οποιονδήποτε σκοπό. Όποιος χρησιμοποιεί τα "
    u"αποτελέσματα οφείλει να τα ελέγχει και φέρει την ευθύνη για τη χρήση τους.";

}  // namespace coordconv
