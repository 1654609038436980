<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>KivPlus</name>
    <message>
        <source>는 잘못된 database 파일입니다.</source>
        <translation> is not a valid database file.</translation>
    </message>
    <message>
        <source>잘못된 DBC 파일입니다.</source>
        <translation>This is not a valid DBC file.</translation>
    </message>
    <message>
        <source>DBC 또는 Arxml 포맷 파일을 선택해 주세요.</source>
        <translation>Please choose a DBC or ARXML file.</translation>
    </message>
    <message>
        <source>Database Name이 현재 사용중인 Database Name과 다릅니다. Message Name은 현재의 Database(DBC)를 기준으로 적용됩니다. 
계속 하시겠습니까?</source>
        <translation>The database name differs from the one in use. Message names will follow the current database (DBC). 
Do you want to continue?</translation>
    </message>
    <message>
        <source>데이터 값이 범위를 벗어났습니다.</source>
        <translation>The value is out of range.</translation>
    </message>
    <message>
        <source>장치와 연결을 확인하세요!!</source>
        <translation>Check the connection to the device.</translation>
    </message>
    <message>
        <source>KIV-2xx 연결에 실패하였습니다. 연결 상태를 확인해 주세요</source>
        <translation>Could not connect to the KIV-2xx. Please check the connection.</translation>
    </message>
    <message>
        <source>KIV-2xx의 버전이 %s이 아닙니다. 버전을 확인해 주세요</source>
        <translation>The KIV-2xx is not version %s. Please check its firmware version.</translation>
    </message>
    <message>
        <source>저장할 데이터가 없습니다. KeyMap List, Ignition Key List, Progressive Key List를 확인하세요.</source>
        <translation>There is nothing to store. Check the KeyMap List, the Ignition Key List and the Progressive Key List.</translation>
    </message>
    <message>
        <source>변경된 데이터를 저장하시겠습니까?</source>
        <translation>Do you want to save your changes?</translation>
    </message>
    <message>
        <source>Key Map을 읽기 실패하였습니다. 다시 실행해 주세요</source>
        <translation>Could not read the key map. Please try again.</translation>
    </message>
    <message>
        <source>Ignition List을 읽기 실패하였습니다. 다시 실행해 주세요</source>
        <translation>Could not read the ignition list. Please try again.</translation>
    </message>
    <message>
        <source>Progressive List을 읽기 실패하였습니다. 다시 실행해 주세요</source>
        <translation>Could not read the progressive list. Please try again.</translation>
    </message>
    <message>
        <source>KIV-2xx에 데이터를 저장하였습니다.</source>
        <translation>The data were stored on the KIV-2xx.</translation>
    </message>
    <message>
        <source>Key Map을 저장 실패하였습니다. 다시 실행해 주세요</source>
        <translation>Could not store the key map. Please try again.</translation>
    </message>
    <message>
        <source>Ignition List을 저장 실패하였습니다. 다시 실행해 주세요</source>
        <translation>Could not store the ignition list. Please try again.</translation>
    </message>
    <message>
        <source>Progressive List을 저장 실패하였습니다. 다시 실행해 주세요</source>
        <translation>Could not store the progressive list. Please try again.</translation>
    </message>
    <message>
        <source>KIV-2xx에 보낼 %s 데이터가 %s bytes로 최대 크기(4189 bytes)를 넘습니다.</source>
        <translation>The %s data for the KIV-2xx take %s bytes, more than the largest transfer (4189 bytes).</translation>
    </message>
    <message>
        <source>KIV-2xx에서 받은 데이터가 최대 크기(4192 bytes)를 넘습니다.</source>
        <translation>The data received from the KIV-2xx exceed the largest transfer (4192 bytes).</translation>
    </message>
    <message>
        <source>KIV-2xx의 Setting 읽는데 실패하였습니다.</source>
        <translation>Could not read the KIV-2xx settings.</translation>
    </message>
    <message>
        <source>KIV-2xx Setting 저장 실패 하였습니다!!</source>
        <translation>Could not store the KIV-2xx settings!</translation>
    </message>
    <message>
        <source>KIV-2xx Setting 성공 하였습니다!!</source>
        <translation>The KIV-2xx settings were stored.</translation>
    </message>
    <message>
        <source>bin 또는 bl 포맷 파일을 선택해 주세요.</source>
        <translation>Please choose a .bin or .bl file.</translation>
    </message>
    <message>
        <source>Firmware Update 성공 하였습니다!!</source>
        <translation>The firmware update succeeded.</translation>
    </message>
    <message>
        <source>Firmware Update 실패 하였습니다!!</source>
        <translation>The firmware update failed!</translation>
    </message>
    <message>
        <source>BootLoader Update 성공 하였습니다!!</source>
        <translation>The boot loader update succeeded.</translation>
    </message>
    <message>
        <source>Bootloader Update 실패 하였습니다!!</source>
        <translation>The boot loader update failed!</translation>
    </message>
    <message>
        <source>Firmware 파일이 너무 큽니다. 256 KB(262144 bytes) 보다 작은 파일만 보낼 수 있습니다.</source>
        <translation>The firmware file is too large. Only files smaller than 256 KB (262144 bytes) can be sent.</translation>
    </message>
    <message>
        <source>CAN Channel을 선택해 주십시오</source>
        <translation>Please choose a CAN channel.</translation>
    </message>
    <message>
        <source>Message Id는 공백이 올 수 없습니다</source>
        <translation>The Message Id cannot be empty.</translation>
    </message>
    <message>
        <source>Standard Format의 Message Id는 0x7FF보다 작아야 합니다.</source>
        <translation>A Standard Format Message Id must be less than 0x7FF.</translation>
    </message>
    <message>
        <source>Extended Format의 Message Id는 0x1FFFFFFF보다 작아야 합니다.</source>
        <translation>An Extended Format Message Id must be less than 0x1FFFFFFF.</translation>
    </message>
    <message>
        <source>GM Extended Format의 Message Id는 0x1FFF보다 작아야 합니다.</source>
        <translation>A GM Extended Format Message Id must be less than 0x1FFF.</translation>
    </message>
    <message>
        <source>Signal Data는 공백이 올 수 없습니다</source>
        <translation>The signal data cannot be empty.</translation>
    </message>
    <message>
        <source>Periodic Interval은 공백이 올 수 없습니다</source>
        <translation>The Periodic Interval cannot be empty.</translation>
    </message>
    <message>
        <source>Periodic Interval의 값은 60000보다 작아야 합니다</source>
        <translation>The Periodic Interval must be less than 60000.</translation>
    </message>
    <message>
        <source>Frame Delay는 공백이 올 수 없습니다.</source>
        <translation>The Frame Delay cannot be empty.</translation>
    </message>
    <message>
        <source>CanFrame Delay의 값은 60000보다 작아야 합니다</source>
        <translation>The CanFrame Delay must be less than 60000.</translation>
    </message>
    <message>
        <source>RUN TIME 값은 0보다 커야 합니다</source>
        <translation>RUN TIME must be greater than 0.</translation>
    </message>
    <message>
        <source>SLEEP TIME 값은 0보다 커야 합니다</source>
        <translation>SLEEP TIME must be greater than 0.</translation>
    </message>
    <message>
        <source>중복된 KeyNum이 있습니다.</source>
        <translation>A KeyNum is used more than once.</translation>
    </message>
    <message>
        <source>중복된 Message가 있습니다. 
 Message    : %s 
 Frame : %s</source>
        <translation>This message is already in the key. 
 Message    : %s 
 Frame : %s</translation>
    </message>
    <message>
        <source>Periodic Message는 4개까지 지원합니다.</source>
        <translation>A key can have at most 4 periodic messages.</translation>
    </message>
    <message>
        <source>KeyMap List가 꽉 찼습니다</source>
        <translation>The KeyMap List is full.</translation>
    </message>
    <message>
        <source>Ignition 리스트에 CanFrame의 개수가 꽉 찼습니다.</source>
        <translation>This ignition key already has as many CanFrames as it can hold.</translation>
    </message>
    <message>
        <source>Progressive Key가 가득 찼습니다.</source>
        <translation>The Progressive Key list is full.</translation>
    </message>
    <message>
        <source>잘못된 Min값 입니다. Progressive Init보다 크거나 Signal Min보다 작을 수 없습니다.</source>
        <translation>Invalid Min value. It cannot be greater than Progressive Init or less than the signal's minimum.</translation>
    </message>
    <message>
        <source>잘못된 Max값 입니다. Progressive Init보다 작거나 Signal Max보다 클 수 없습니다.</source>
        <translation>Invalid Max value. It cannot be less than Progressive Init or greater than the signal's maximum.</translation>
    </message>
    <message>
        <source>Periodic Interval은 0이 올 수 없습니다.</source>
        <translation>The Periodic Interval cannot be 0.</translation>
    </message>
    <message>
        <source>Step은 0이 올 수 없습니다.</source>
        <translation>The Step cannot be 0.</translation>
    </message>
    <message>
        <source>Signal 아이템을 선택해 주세요</source>
        <translation>Please select a signal.</translation>
    </message>
    <message>
        <source>에러가 발생하였습니다. 다시 시도해주세요.</source>
        <translation>Something went wrong. Please try again.</translation>
    </message>
    <message>
        <source>체크표시된 Signal이 없습니다. 변경되는 Signal에 체크표시 해주세요</source>
        <translation>No signal is checked. Check the signals that change.</translation>
    </message>
    <message>
        <source>선택된 항목을 삭제하시겠습니까?</source>
        <translation>Do you want to delete the selected item?</translation>
    </message>
    <message>
        <source>KIV-2xx에는 Progressive Key 0, 1, 2만 저장할 수 있습니다.
KeyNum : %s</source>
        <translation>The KIV-2xx can store Progressive Keys 0, 1 and 2 only.
KeyNum : %s</translation>
    </message>
    <message>
        <source>KIV-2xx에는 CanFrame이 255개를 넘는 Scenario Key를 저장할 수 없습니다.
KeyNum : %s</source>
        <translation>The KIV-2xx cannot store a Scenario Key with more than 255 CanFrames.
KeyNum : %s</translation>
    </message>
    <message>
        <source>KIV-2xx에는 Ignition Key마다 CanFrame을 10개까지 저장할 수 있습니다.
Ignition : %s</source>
        <translation>The KIV-2xx can store at most 10 CanFrames per ignition key.
Ignition : %s</translation>
    </message>
    <message>
        <source>KIV-2xx에 저장할 수 없는 CanFrame이 있습니다 (Message Id 또는 Message Data).
KeyNum : %s</source>
        <translation>A CanFrame cannot be stored on the KIV-2xx (its Message Id or Message Data).
KeyNum : %s</translation>
    </message>
    <message>
        <source>잘못된 KeyMap파일 입니다.</source>
        <translation>This is not a valid key map file.</translation>
    </message>
    <message>
        <source>KeyMap파일 저장 실패</source>
        <translation>Could not save the key map file.</translation>
    </message>
    <message>
        <source>KeyNum - name이 없습니다.</source>
        <translation>A KeyNum has no name.</translation>
    </message>
    <message>
        <source>KeyNum이 공백입니다</source>
        <translation>A KeyNum is empty.</translation>
    </message>
    <message>
        <source>KeyNum이 10에서 99사이를 벗어난 값이 있습니다.</source>
        <translation>A KeyNum is outside 10 to 99.</translation>
    </message>
    <message>
        <source>KeyNum이 0에서 99사이를 벗어난 값이 있습니다.</source>
        <translation>A KeyNum is outside 0 to 99.</translation>
    </message>
    <message>
        <source>KeyType은 Single 또는 Scenario이어야 합니다</source>
        <translation>KeyType must be Single or Scenario.</translation>
    </message>
    <message>
        <source>NumberOfCanFrame의 값은 공백이나 0이 올 수 없습니다.</source>
        <translation>NumberOfCanFrame cannot be empty or 0.</translation>
    </message>
    <message>
        <source>SingleType Message는 한개의 CanFrame을 가집니다.</source>
        <translation>A Single key has exactly one CanFrame.</translation>
    </message>
    <message>
        <source>CanFrame은 50개까지 지원합니다.</source>
        <translation>A key can have at most 50 CanFrames.</translation>
    </message>
    <message>
        <source>Number Of CanFrame값과 CanFrame Element의 개수가 맞지 않습니다</source>
        <translation>NumberOfCanFrame does not match the number of CanFrame elements.</translation>
    </message>
    <message>
        <source>공백인 데이터가 있습니다.</source>
        <translation>A value is empty.</translation>
    </message>
    <message>
        <source>잘못된 Message Data가 있습니다.</source>
        <translation>A Message Data value is invalid.</translation>
    </message>
    <message>
        <source>중복된 데이터가 있습니다.</source>
        <translation>A value appears more than once.</translation>
    </message>
    <message>
        <source>KIV Setting Mode에서는 Scenario에 Periodic Interval값이 올 수 없습니다</source>
        <translation>In Configuration Mode a Scenario key cannot have a Periodic Interval.</translation>
    </message>
    <message>
        <source>Ignition - type이 없습니다.</source>
        <translation>An ignition key has no type.</translation>
    </message>
    <message>
        <source>잘못된 Ignition Type이 있습니다</source>
        <translation>An ignition type is invalid.</translation>
    </message>
    <message>
        <source>Ignition Message는 10개까지 지원합니다.</source>
        <translation>An ignition key can have at most 10 messages.</translation>
    </message>
    <message>
        <source>잘못된 KeyNum 타입입니다.</source>
        <translation>Invalid KeyNum type.</translation>
    </message>
    <message>
        <source>Progressive Message는 한개의 CanFrame을 가집니다.</source>
        <translation>A Progressive key has exactly one CanFrame.</translation>
    </message>
    <message>
        <source>Panel - Control Type이 없습니다.</source>
        <translation>A panel entry has no Control Type.</translation>
    </message>
    <message>
        <source>ControlType은 Normal 또는 Progressive이어야 합니다</source>
        <translation>ControlType must be Normal or Progressive.</translation>
    </message>
    <message>
        <source>Scenario 번호를 선택해 주세요.</source>
        <translation>Please choose a scenario number.</translation>
    </message>
    <message>
        <source>Run Time은 1이상 이어야 합니다</source>
        <translation>Run Time must be at least 1.</translation>
    </message>
    <message>
        <source>Run Count는 1이상 이어야 합니다</source>
        <translation>Run Count must be at least 1.</translation>
    </message>
    <message>
        <source>No. %s는 존재하지 않습니다</source>
        <translation>No. %s does not exist.</translation>
    </message>
    <message>
        <source>No. %s는 시나리오가 아닙니다</source>
        <translation>No. %s is not a Scenario key.</translation>
    </message>
    <message>
        <source>다른 시나리오가 실행중입니다.</source>
        <translation>Another scenario is running.</translation>
    </message>
    <message>
        <source>포트를 여는데 실패했습니다!!!!!</source>
        <translation>Could not open the port!</translation>
    </message>
    <message>
        <source>kiv 포맷 파일을 선택해 주세요.</source>
        <translation>Please choose a .kiv file.</translation>
    </message>
    <message>
        <source>XML 지원(euc-kr 인코딩)을 사용할 수 없어 KeyMap파일을 다룰 수 없습니다.</source>
        <translation>XML support (euc-kr encoding) is not available, so key map files cannot be read or written.</translation>
    </message>
    <message>
        <source>UDS Download는 Interface Mode에서 장치와 연결된 상태에서만 실행할 수 있습니다.</source>
        <translation>A UDS download runs only in Interface Mode with the device connected.</translation>
    </message>
    <message>
        <source>UDS Download를 시작하지 못했습니다.</source>
        <translation>Could not start the UDS download.</translation>
    </message>
    <message>
        <source>UDS Download가 끝났습니다.</source>
        <translation>The UDS download has finished.</translation>
    </message>
    <message>
        <source>UDS Download를 중지하였습니다.</source>
        <translation>The UDS download was stopped.</translation>
    </message>
    <message>
        <source>kl 또는 asc, csi포맷 파일을 선택해 주세요.</source>
        <translation>Please choose a log file (kl, asc, csv, blf, log or trc).</translation>
    </message>
    <message>
        <source>Log 읽기에 실패 하였습니다!!</source>
        <translation>Could not read the log!</translation>
    </message>
    <message>
        <source>로그파일의 라인수가 설정한 라인수를 초과합니다.</source>
        <translation>The log file has more lines than the configured line limit.</translation>
    </message>
    <message>
        <source>자동 로그 파일을 만들 수 없습니다. 추적은 계속됩니다.
</source>
        <translation>Cannot create the automatic log file. Tracing goes on.
</translation>
    </message>
    <message>
        <source>Send Log Data에 데이터가 갱신됩니다. 계속 진행 하시겠습니까?</source>
        <translation>This replaces the data in Send Log Data. Do you want to continue?</translation>
    </message>
    <message>
        <source>잘못된 시간값입니다. Start시간은 End시간보다 빠를 수 없습니다</source>
        <translation>Invalid time range. The end time cannot be earlier than the start time.</translation>
    </message>
</context>
</TS>
