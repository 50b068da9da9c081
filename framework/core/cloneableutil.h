// The empty base that marks every cloneable class.
#pragma once

class CloneableUtil {
protected:
    CloneableUtil() = default;
    ~CloneableUtil() = default;
};
